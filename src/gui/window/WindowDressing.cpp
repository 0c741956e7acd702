#include "gui/window/WindowDressing.h"

#include "gui/artwork/Artwork.h"

#include <QAbstractButton>
#include <QLabel>

#include <initializer_list>
#include <iterator>

namespace {

void setGlyph(QAbstractButton* button, const char* glyph, int side)
{
    button->setIcon(Artwork::Glyph(QString::fromLatin1(glyph)));
    button->setIconSize(QSize(side, side));
}

// The buttons' texts and glyphs are measured in the font of the machine,
// which may be wider than the one the layout was drawn for: each button of
// a row grows to its text where needed, and the row is laid out again from
// its outer end.
int fittedWidth(const QAbstractButton* button)
{
    return qMax(button->width(), button->sizeHint().width());
}

void fitRowFromLeft(std::initializer_list<QAbstractButton*> row, int left, int gap)
{
    for (QAbstractButton* button : row) {
        button->setGeometry(left, button->y(), fittedWidth(button), button->height());
        left += button->width() + gap;
    }
}

// Returns the left edge of the row.
int fitRowFromRight(std::initializer_list<QAbstractButton*> row, int right, int gap)
{
    for (auto it = std::rbegin(row); it != std::rend(row); ++it) {
        QAbstractButton* button = *it;
        const int width = fittedWidth(button);
        right -= width;
        button->setGeometry(right, button->y(), width, button->height());
        right -= gap;
    }
    return right + gap;
}

void fitCommandButtons(const MainWindowDress& dress)
{
    fitRowFromLeft({dress.remove, dress.clear, dress.up, dress.down}, dress.remove->x(), 2);
    fitRowFromRight({dress.about, dress.help}, dress.help->geometry().right() + 1, 2);

    // Browse and Open keep their right end; Detail stands over Browse, and
    // the profile box and the path box end before them.
    const int left = fitRowFromRight({dress.browse, dress.open}, dress.open->geometry().right() + 1, 8);
    dress.detail->setGeometry(left, dress.detail->y(), qMax(fittedWidth(dress.detail), dress.browse->width()),
                              dress.detail->height());
    for (QWidget* box : {dress.profileBox, dress.outputFolderBox})
        box->resize(left - 8 - box->x(), box->height());
}

// A picture at the very back of a panel, under every other child.
void setBackdrop(QWidget* panel, const QPixmap& picture, const QString& name)
{
    auto* backdrop = new QLabel(panel);
    backdrop->setObjectName(name);
    backdrop->setGeometry(panel->rect());
    backdrop->setPixmap(picture);
    backdrop->lower();
}

} // namespace

void DressMainWindow(const MainWindowDress& dress)
{
    setBackdrop(dress.taskArea, Artwork::MainBackground(dress.taskArea->size()), QStringLiteral("imgMainBackground"));
    dress.welcome->setPixmap(Artwork::WelcomePanel(dress.welcome->size()));
    dress.logo->setPixmap(Artwork::WelcomeLogo(dress.logo->size()));
    dress.bottomBackground->setPixmap(Artwork::BottomBackground(dress.bottomBackground->size()));
    dress.previewTimeBackground->setPixmap(Artwork::PreviewTimeBackground(dress.previewTimeBackground->size()));

    setGlyph(dress.remove, "delete", 16);
    setGlyph(dress.clear, "clear", 16);
    setGlyph(dress.up, "up", 16);
    setGlyph(dress.down, "down", 16);
    setGlyph(dress.about, "about", 16);
    setGlyph(dress.help, "help", 16);
    setGlyph(dress.addFile, "add-file", 24);
    setGlyph(dress.addDir, "add-dir", 24);
    setGlyph(dress.settings, "settings", 24);
    setGlyph(dress.play, "play", 18);
    setGlyph(dress.pause, "pause", 18);
    setGlyph(dress.stop, "stop", 18);
    setGlyph(dress.browse, "browse", 16);
    setGlyph(dress.open, "open", 16);
    fitCommandButtons(dress);
}
