/*
 * Implements a two-column name/value grid on a QTableWidget, with per-row settings held in m_rows
 * beside the table, and m_rowCount counting real rows apart from the one empty placeholder row.
 * The cell delegate paints each cell itself and picks each row's editor: a combo box for pick
 * lists, a line edit otherwise. A finished edit goes through userEdited to SetValue; when the grid
 * is bound, the value goes to the profile and comes back through its valueChanged signal. Row
 * building is done with signals blocked, and one StringsChange follows, which also refreshes the
 * "not used" tooltips.
 */
#include "gui/widgets/ValueListEditor.h"

#include "core/profiles/EditedProfile.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

const QColor kSilver(192, 192, 192);
const QColor kFocusBlue(49, 106, 197);

// Keys match regardless of case: "Bitrate" and "BITRATE" name the same row.
bool sameKey(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

class ValueCellDelegate final : public QStyledItemDelegate
{
public:
    explicit ValueCellDelegate(ValueListEditor* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The delegate draws background and text itself, so the view's selection colour never
        // reaches a cell.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const int row = index.row();
        // Keeps the placeholder row, row 0 of an empty grid, from asking for row settings that do
        // not exist.
        const bool realRow = row < m_grid->RowCount();
        // An unused row is silver whatever the setting; a fixed row is silver only while
        // silverFixedValues is on.
        const bool fixed =
            realRow && ((m_grid->IsFixedRow(row) && m_grid->silverFixedValues()) || m_grid->IsUnused(row));
        const QColor base = (index.column() == 1 && fixed) ? kSilver : opt.palette.color(QPalette::Text);
        const bool currentRow = m_grid->currentIndex().isValid() && m_grid->currentIndex().row() == row;

        QColor background = opt.palette.color(QPalette::Base);
        QColor text = base;
        if (index.column() == 0 && currentRow && m_grid->hasFocus()) {
            background = kFocusBlue;
            text = opt.palette.color(QPalette::HighlightedText);
        }
        painter->save();
        painter->fillRect(opt.rect, background);
        painter->setPen(text);
        painter->setFont(opt.font);
        // The text is inset by 2 pixels on each side and cut with an ellipsis at the right.
        const QRect textRect = opt.rect.adjusted(2, 0, -2, 0);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                          opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        // The name column and the placeholder row never get an editor.
        if (index.column() != 1 || row >= m_grid->RowCount())
            return nullptr;
        // Pick lists are tested before read-only, because showProfileRows marks every list row
        // read-only; such a row still gets its combo box.
        if (m_grid->GetEditStyle(row) == ValueListEditor::EditStyle::PickList) {
            auto* combo = new QComboBox(parent);
            combo->addItems(m_grid->PickList(row));
            combo->setEditable(m_grid->IsTyped(row));
            // A choice takes effect at once, as a drop-down list in a grid does.
            connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo] {
                auto* self = const_cast<ValueCellDelegate*>(this);
                emit self->commitData(combo);
            });
            return combo;
        }
        if (m_grid->IsReadOnly(row))
            return nullptr;
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        Q_UNUSED(option);
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString value = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A value missing from the items leaves no item chosen; only an editable combo then
            // shows the text.
            const int at = combo->findText(value);
            if (at >= 0) {
                combo->setCurrentIndex(at);
            } else {
                combo->setCurrentIndex(-1);
                if (combo->isEditable())
                    combo->setEditText(value);
            }
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(value);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        QString value;
        // An uncommitted combo state gives an empty value, as does an editable combo holding only
        // spaces, and an empty value never reaches the row.
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A typed value is taken as it stands; it matches no item.
            if (combo->isEditable())
                value = combo->currentText().trimmed();
            else if (combo->currentIndex() >= 0)
                value = combo->currentText();
            if (value.isEmpty())
                return;
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            value = edit->text();
        } else {
            return;
        }
        // Only a changed value is passed on, so ValueEdited is never sent for an unchanged cell.
        if (value != index.data(Qt::EditRole).toString())
            m_grid->userEdited(index.row(), value);
    }

private:
    ValueListEditor* m_grid;
};

ValueListEditor::ValueListEditor(QWidget* parent) : QTableWidget(parent)
{
    setColumnCount(2);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The rows keep a fixed height that the user cannot drag.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(8);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // CurrentChanged opens the editor as soon as an editable cell becomes current.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The grid owns the delegate.
    setItemDelegate(new ValueCellDelegate(this));
    setWordWrap(false);
    // Tab goes on to the next control, never round the cells.
    setTabKeyNavigation(false);
    // Every cell change is reported as StringsChange, which in turn refreshes the usage tooltips.
    connect(this, &QTableWidget::itemChanged, this, [this] { emit StringsChange(); });
    connect(this, &ValueListEditor::StringsChange, this, &ValueListEditor::showUsage);
    // The grid starts with only the placeholder row.
    showEmptyRow();
}

void ValueListEditor::showEmptyRow()
{
    // Signals are blocked, so building the placeholder sends no StringsChange.
    const QSignalBlocker blocker(this);
    setRowCount(1);
    setItem(0, 0, new QTableWidgetItem());
    setItem(0, 1, new QTableWidgetItem());
    // Placeholder cells cannot be edited.
    item(0, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item(0, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

int ValueListEditor::FindRow(const QString& key) const
{
    // Only real rows are searched, so the placeholder never matches; with duplicate names the
    // first wins.
    for (int row = 0; row < m_rowCount; ++row) {
        if (sameKey(Key(row), key))
            return row;
    }
    return -1;
}

QString ValueListEditor::Key(int row) const
{
    const QTableWidgetItem* cell = item(row, 0);
    // Rows past m_rowCount, including the placeholder, read as empty.
    return row < m_rowCount && cell ? cell->text() : QString();
}

QString ValueListEditor::Value(int row) const
{
    const QTableWidgetItem* cell = item(row, 1);
    return row < m_rowCount && cell ? cell->text() : QString();
}

QString ValueListEditor::Values(const QString& key) const
{
    const int row = FindRow(key);
    return row < 0 ? QString() : Value(row);
}

void ValueListEditor::SetValues(const QString& key, const QString& value)
{
    // A bound grid with no such row does nothing, because its rows come only from the profile.
    const int row = FindRow(key);
    if (row >= 0)
        SetValue(row, value);
    else if (!m_profile)
        InsertRow(key, value);
}

void ValueListEditor::SetValue(int row, const QString& value)
{
    if (row < 0 || row >= m_rowCount)
        return;
    // The profile holds the value; the cell shows it when the profile says
    // it changed.
    if (m_profile)
        m_profile->setValue(m_group, row, value);
    else
        showCell(row, value);
}

void ValueListEditor::showCell(int row, const QString& value)
{
    if (row >= 0 && row < m_rowCount)
        item(row, 1)->setText(value);
}

void ValueListEditor::Bind(EditedProfile* profile, int group)
{
    // All connections from the previous profile to the grid are cut, so only the current profile's
    // signals update it.
    if (m_profile)
        disconnect(m_profile, nullptr, this, nullptr);
    m_profile = profile;
    m_group = group;
    connect(profile, &EditedProfile::rowsReset, this, &ValueListEditor::showProfileRows);
    connect(profile, &EditedProfile::valueChanged, this, [this](int changedGroup, int position) {
        // The profile reports changes in every group; only the bound group's are shown.
        if (changedGroup == m_group)
            showCell(position, m_profile->row(m_group, position).shown.value);
    });
    showProfileRows();
}

void ValueListEditor::showProfileRows()
{
    // Every InsertRow in the loop sends StringsChange, so the tooltips are refreshed once per row
    // as the grid fills.
    ClearRows();
    const int count = m_profile->rowCount(m_group);
    for (int position = 0; position < count; ++position) {
        const ParameterRow parameter = m_profile->row(m_group, position);
        const int row = InsertRow(parameter.shown.name, parameter.shown.value);
        switch (parameter.kind) {
        case ParameterRow::Kind::List:
            // A choice is made from the list, and typed only where the
            // row takes a number beside its choices.
            SetEditStyle(row, EditStyle::PickList);
            // List rows are read-only but remain editable through the pick list, since applyFlags
            // and the delegate put the pick-list style first.
            SetPickList(row, parameter.captions);
            SetReadOnly(row, true);
            SetTyped(row, parameter.typed);
            break;
        case ParameterRow::Kind::Fixed:
            // A fixed row keeps the Simple style, so it gets no editor and is drawn silver.
            SetReadOnly(row, true);
            break;
        case ParameterRow::Kind::Free:
            break;
        }
    }
    FitHeightToRows();
}

int ValueListEditor::InsertRow(const QString& key, const QString& value)
{
    const int row = m_rowCount;
    {
        const QSignalBlocker blocker(this);
        // The first row reuses the placeholder: an empty grid already has one table row, so its
        // items are replaced rather than a row added. The second insert calls setRowCount(2).
        if (m_rowCount > 0)
            setRowCount(m_rowCount + 1);
        setItem(row, 0, new QTableWidgetItem(key));
        setItem(row, 1, new QTableWidgetItem(value));
        ++m_rowCount;
        // m_rows must gain its entry before applyFlags, which reads m_rows[row].
        m_rows.append(RowInfo());
        applyFlags(row);
    }
    emit StringsChange();
    return row;
}

void ValueListEditor::DeleteRow(int row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    {
        const QSignalBlocker blocker(this);
        m_rows.removeAt(row);
        --m_rowCount;
        // Deleting the last real row turns it back into the placeholder instead of removing it, so
        // the table never drops below one row.
        if (m_rowCount == 0)
            showEmptyRow();
        else
            removeRow(row);
    }
    emit StringsChange();
}

void ValueListEditor::ClearRows()
{
    // Going from last to first keeps the remaining indexes valid; each deletion sends its own
    // StringsChange.
    for (int row = m_rowCount - 1; row >= 0; --row)
        DeleteRow(row);
}

void ValueListEditor::SetReadOnly(int row, bool readOnly)
{
    if (row < 0 || row >= m_rowCount)
        return;
    m_rows[row].readOnly = readOnly;
    applyFlags(row);
}

bool ValueListEditor::IsReadOnly(int row) const
{
    return row >= 0 && row < m_rowCount && m_rows[row].readOnly;
}

void ValueListEditor::SetEditStyle(int row, EditStyle style)
{
    if (row < 0 || row >= m_rowCount)
        return;
    m_rows[row].style = style;
    applyFlags(row);
}

ValueListEditor::EditStyle ValueListEditor::GetEditStyle(int row) const
{
    // Out-of-range rows report Simple.
    return row >= 0 && row < m_rowCount ? m_rows[row].style : EditStyle::Simple;
}

void ValueListEditor::SetPickList(int row, const QStringList& items)
{
    if (row >= 0 && row < m_rowCount)
        m_rows[row].pickList = items;
}

QStringList ValueListEditor::PickList(int row) const
{
    return row >= 0 && row < m_rowCount ? m_rows[row].pickList : QStringList();
}

bool ValueListEditor::IsFixedRow(int row) const
{
    // A pick-list row is never fixed, even when read-only.
    return IsReadOnly(row) && GetEditStyle(row) != EditStyle::PickList;
}

void ValueListEditor::SetTyped(int row, bool typed)
{
    if (row >= 0 && row < m_rowCount)
        m_rows[row].typed = typed;
}

bool ValueListEditor::IsTyped(int row) const
{
    return row >= 0 && row < m_rowCount && m_rows[row].typed;
}

bool ValueListEditor::IsUnused(int row) const
{
    // An unbound grid has no rules, so no row is unused.
    return m_profile && row >= 0 && row < m_rowCount && m_profile->isUnused(m_group, row);
}

void ValueListEditor::showUsage()
{
    const QSignalBlocker blocker(this);
    for (int row = 0; row < m_rowCount; ++row) {
        QString tip;
        if (IsUnused(row)) {
            const QString rule = m_profile->row(m_group, row).usedWhen;
            // The rule is read as "name: value": "Mode: CBR" gives Not used: "Mode" is not "CBR".
            const qsizetype colon = rule.indexOf(u':');
            tip = QStringLiteral("Not used: \"%1\" is not \"%2\"")
                      .arg(rule.left(colon).trimmed(), rule.mid(colon + 1).trimmed());
        }
        for (int column = 0; column < 2; ++column) {
            // A tooltip is written only when it differs.
            if (QTableWidgetItem* cell = item(row, column); cell && cell->toolTip() != tip)
                cell->setToolTip(tip);
        }
    }
    // Repaints so that silver values follow the new usage.
    viewport()->update();
}

void ValueListEditor::applyFlags(int row)
{
    const QSignalBlocker blocker(this);
    item(row, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    Qt::ItemFlags valueFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A pick list stays editable even when read-only; other rows are editable only when not
    // read-only.
    if (m_rows[row].style == EditStyle::PickList || !m_rows[row].readOnly)
        valueFlags |= Qt::ItemIsEditable;
    item(row, 1)->setFlags(valueFlags);
}

void ValueListEditor::userEdited(int row, const QString& value)
{
    // The value is set before ValueEdited, so listeners already see it; in a bound grid it is
    // already in the profile.
    SetValue(row, value);
    emit ValueEdited(row);
}

void ValueListEditor::Refresh()
{
    viewport()->update();
    update();
}

void ValueListEditor::FitHeightToRows()
{
    // The placeholder row counts: an empty grid is 18 pixels high.
    setFixedHeight(18 * rowCount());
}

void ValueListEditor::mousePressEvent(QMouseEvent* event)
{
    // MouseDown goes out before the base handler moves the current cell.
    emit MouseDown(event->button(), event->position().toPoint());
    QTableWidget::mousePressEvent(event);
}

void ValueListEditor::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    // The focus decides whether the current name cell is blue, so the grid is repainted.
    viewport()->update();
}

void ValueListEditor::focusOutEvent(QFocusEvent* event)
{
    QTableWidget::focusOutEvent(event);
    viewport()->update();
}

void ValueListEditor::keyPressEvent(QKeyEvent* event)
{
    // Only plain Escape leaves the grid; with a modifier it goes to the base handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        focusNextPrevChild(true);
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void ValueListEditor::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The editor's Tab and Shift+Tab ask for the next or previous cell, and
    // its Escape just reverts: each closes the editor and leaves the grid.
    bool leave = false;
    bool forward = true;
    switch (hint) {
    case QAbstractItemDelegate::EditNextItem:
        leave = true;
        break;
    case QAbstractItemDelegate::EditPreviousItem:
        leave = true;
        forward = false;
        break;
    case QAbstractItemDelegate::RevertModelCache:
        // Escape leaves the grid only when the editor itself had the focus.
        leave = editor->hasFocus();
        break;
    default:
        break;
    }
    // When leaving, the hint becomes NoHint, so the base class neither moves to another cell nor
    // opens its editor before the focus moves on.
    QTableWidget::closeEditor(editor, leave ? QAbstractItemDelegate::NoHint : hint);
    if (leave)
        focusNextPrevChild(forward);
}
