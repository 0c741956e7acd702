// Where every named widget of the main window stands at the window's
// default size, and what a larger window does with the room it gains.
#include "WindowFixture.h"

#include "gui/window/TMainForm.h"

#include <QHash>
#include <QRect>
#include <QTreeView>
#include <QtTest>

namespace {

// The window's own widgets by object name, without the dialogs and menus
// that are windows of their own and without Qt's inner widgets.
QList<QWidget*> namedWidgets(QWidget* window)
{
    QList<QWidget*> found;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1StringView("qt_")))
            continue;
        bool elsewhere = false;
        for (QWidget* owner = widget; owner && owner != window; owner = owner->parentWidget()) {
            // The hidden tool bar's commands have no place on the screen.
            if (owner->isWindow() || owner->objectName() == QLatin1StringView("Toolbar1"))
                elsewhere = true;
        }
        if (!elsewhere)
            found.append(widget);
    }
    return found;
}

// Shows what the window keeps hidden until it is needed (the progress panel,
// Stop, Resume, the preview's notice), so that their places are laid out too.
void showHiddenWidgets(QWidget* window)
{
    for (int round = 0; round < 3; ++round) {
        for (QWidget* widget : namedWidgets(window)) {
            if (widget->isHidden())
                widget->show();
        }
        QCoreApplication::processEvents();
    }
}

QRect placeIn(QWidget* window, QWidget* widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void everyWidgetKeepsItsPlace();
    void listAndGroupsTakeTheRoomGained();
};

void TestWindowLayout::everyWidgetKeepsItsPlace()
{
    // The places as the window had them when it was placed by pixel.
    const QList<std::pair<const char*, QRect>> places{
#include "windowlayout_places.inc"
    };
    WindowFixture w;
    w.open();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    showHiddenWidgets(w.form.get());
    if (qEnvironmentVariableIsSet("FW_DUMP_PLACES")) {
        for (QWidget* widget : namedWidgets(w.form.get())) {
            const QRect r = placeIn(w.form.get(), widget);
            qInfo().noquote() << QStringLiteral("{\"%1\", QRect(%2, %3, %4, %5)},")
                                     .arg(widget->objectName())
                                     .arg(r.x())
                                     .arg(r.y())
                                     .arg(r.width())
                                     .arg(r.height());
        }
    }
    QCOMPARE(w.form->size(), QSize(812, 547));
    QStringList moved;
    for (const auto& [name, place] : places) {
        auto* widget = w.form->findChild<QWidget*>(QLatin1StringView(name));
        if (!widget) {
            moved << QStringLiteral("%1: missing").arg(QLatin1StringView(name));
            continue;
        }
        const QRect now = placeIn(w.form.get(), widget);
        if (qAbs(now.x() - place.x()) > 2 || qAbs(now.y() - place.y()) > 2 || qAbs(now.width() - place.width()) > 2 ||
            qAbs(now.height() - place.height()) > 2)
            moved << QStringLiteral("%1: at %2,%3 %4x%5, was %6,%7 %8x%9")
                         .arg(QLatin1StringView(name))
                         .arg(now.x())
                         .arg(now.y())
                         .arg(now.width())
                         .arg(now.height())
                         .arg(place.x())
                         .arg(place.y())
                         .arg(place.width())
                         .arg(place.height());
    }
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(u'\n')));
}

void TestWindowLayout::listAndGroupsTakeTheRoomGained()
{
    WindowFixture w;
    w.open();
    QWidget* window = w.form.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QString path = QStringLiteral("/media/a rather long folder name/and another one below it/clip.avi");
    w.addTask(path);
    const auto place = [&w, window](const char* name) { return placeIn(window, w.ui.named<QWidget>(name)); };
    const QRect list = place("ltvTask");
    const QRect groups = place("ScrollBox1");
    const QRect start = place("imgStart");
    const QRect settings = place("panBottomCenter");
    const QRect preview = place("VideoWindow1");

    window->resize(window->width() + 200, window->height() + 150);
    QTRY_COMPARE(place("ltvTask").size(), list.size() + QSize(200, 150));
    QCOMPARE(place("ltvTask").topLeft(), list.topLeft());
    QCOMPARE(place("ScrollBox1").size(), groups.size() + QSize(0, 150));
    QCOMPARE(place("ScrollBox1").topLeft(), groups.topLeft() + QPoint(200, 0));
    QCOMPARE(place("VideoWindow1"), preview.translated(200, 0));
    QCOMPARE(place("imgStart"), start.translated(200, 150));
    QCOMPARE(place("panBottomCenter"), settings.translated(0, 150));

    // A long path gives up its middle, so that the file's name stays in view,
    // and the pointer on it shows it whole.
    auto* tasks = w.ui.named<QTreeView>("ltvTask");
    QCOMPARE(tasks->textElideMode(), Qt::ElideMiddle);
    QCOMPARE(tasks->model()->index(0, 0).data(Qt::ToolTipRole).toString(), path);
}

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
