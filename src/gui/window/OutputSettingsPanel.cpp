/*
 * Builds the profile and output-folder panel as a grid of two rows and four columns and routes its
 * controls. Picking a profile and pressing Detail only emit signals for the owner to act on, while
 * Browse and Open work here on the folder box. The owner reaches the profile box and the folder
 * box through their getters, so it can read and set them directly.
 */
#include "gui/window/OutputSettingsPanel.h"

#include "core/platform/PathRules.h"
#include "gui/artwork/Artwork.h"
#include "gui/platform/Desktop.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// At least 80 wide, wider for a wider font's text; the buttons of one
// column share its width.
QPushButton* newButton(const char* name, const QString& text, const char* glyph, QWidget* parent)
{
    // A minimum width rather than a fixed one lets longer text widen the button, and a null glyph
    // gives a text-only button, as Detail is.
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1StringView(name));
    button->setMinimumWidth(80);
    button->setFixedHeight(26);
    if (glyph) {
        button->setIcon(Artwork::Glyph(QString::fromLatin1(glyph)));
        button->setIconSize(QSize(16, 16));
    }
    return button;
}

} // namespace

// Each member is built with the panel as its parent, so the panel owns it. They are made in the
// header's order of declaration, which matches this list.
OutputSettingsPanel::OutputSettingsPanel(QWidget* parent)
    : QFrame(parent), m_profile(new QComboBox(this)),
      m_detail(newButton("bbtnSetting", QStringLiteral("&Detail"), nullptr, this)), m_outputFolder(new QLineEdit(this)),
      m_browse(newButton("bbtnBrowser", QStringLiteral("&Browse"), "browse", this)),
      m_open(newButton("bbtnOpen", QStringLiteral("&Open"), "open", this))
{
    setObjectName(QStringLiteral("panBottomCenter"));
    m_profile->setObjectName(QStringLiteral("cmbProfile"));
    m_profile->setFixedHeight(24);
    m_profile->setMinimumWidth(200);
    m_outputFolder->setObjectName(QStringLiteral("edtOutputdir"));
    m_outputFolder->setFixedHeight(24);
    m_outputFolder->setMinimumWidth(200);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 15, 21, 15);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto* profileLabel = new QLabel(QStringLiteral("Profile:"), this);
    auto* folderLabel = new QLabel(QStringLiteral("Output Path:"), this);
    // Both labels have one fixed width, so the two boxes in column 1 start at the same x.
    for (QLabel* label : {profileLabel, folderLabel})
        label->setFixedWidth(76);
    grid->addWidget(profileLabel, 0, 0);
    grid->addWidget(m_profile, 0, 1);
    grid->addWidget(m_detail, 0, 2);
    grid->addWidget(folderLabel, 1, 0);
    grid->addWidget(m_outputFolder, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    grid->addWidget(m_open, 1, 3);
    // Column 1, the boxes, takes all spare width, and the empty row 2 takes all spare height,
    // which holds both rows at the top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    // activated fires only for the user's own choice and not for setCurrentIndex from code, so
    // code that sets the index must run the profile load itself.
    connect(m_profile, qOverload<int>(&QComboBox::activated), this, &OutputSettingsPanel::profileChosen);
    connect(m_detail, &QPushButton::clicked, this, &OutputSettingsPanel::detailWanted);
    connect(m_browse, &QPushButton::clicked, this, &OutputSettingsPanel::browseForFolder);
    connect(m_open, &QPushButton::clicked, this, &OutputSettingsPanel::openOutputFolder);
}

QString OutputSettingsPanel::outputFolder() const
{
    return m_outputFolder->text();
}

QList<QWidget*> OutputSettingsPanel::focusOrder() const
{
    return {m_profile, m_detail, m_outputFolder, m_browse, m_open};
}

void OutputSettingsPanel::browseForFolder()
{
    QString folder;
    // A cancelled dialog leaves the folder box as it was.
    if (Desktop::current().browseForFolder(window(), QStringLiteral("Select the output directory."), &folder))
        m_outputFolder->setText(AppendSeparator(folder));
}

void OutputSettingsPanel::openOutputFolder()
{
    const QString folder = m_outputFolder->text();
    // Only an existing folder is opened: empty text, a missing path or the path of a file does
    // nothing.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        OpenOutputFolder(window(), folder);
}
