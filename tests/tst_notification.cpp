// The desktop notification at the end of a batch, on a private session bus
// started by the test with a stand-in notification service on it: sent
// only when the main window is not the active one, once per batch, with the
// counts and the time in its body; a click on it brings the window forward;
// nothing at all without the service.
#include "WindowFixture.h"

#include "gui/platform/DesktopNotifier.h"
#include "gui/window/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

// What a notification service would be told, answering each call with a
// new id, and able to say that the user clicked a notification.
class StandInService final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Call> calls;

public slots:
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int)
    {
        calls.append({appName, summary, body, actions});
        return uint(calls.size() + 40);
    }
};

} // namespace

class TestNotification : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sentOnlyWhenAway();
    void clickBringsWindowForward();
    void nothingWithoutService();

private:
    // Runs a batch of `failing` failing and `good` good tasks with the
    // stand-in encoder, with the window active or not, to its end.
    void runBatch(WindowFixture& w, int good, int failing, bool away);

    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_serviceBus;
    StandInService m_service;
    QWidget m_elsewhere;
};

void TestNotification::initTestCase()
{
    // A bus of the test's own, never the desktop's: set before anything
    // opens the session bus.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    QVERIFY(m_daemon.waitForStarted());
    QTRY_VERIFY(m_daemon.canReadLine());
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());

    m_serviceBus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_address, QStringLiteral("notification service")));
    QVERIFY(m_serviceBus->isConnected());
    QVERIFY(m_serviceBus->registerObject(Path, &m_service, QDBusConnection::ExportAllSlots));
    QVERIFY(m_serviceBus->registerService(Service));

    m_elsewhere.setObjectName(QStringLiteral("another program's window"));
    m_elsewhere.resize(200, 100);
}

void TestNotification::cleanupTestCase()
{
    m_serviceBus.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("notification service"));
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

void TestNotification::runBatch(WindowFixture& w, int good, int failing, bool away)
{
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    for (int i = 0; i < good; ++i)
        w.addTask(w.dir.path() + QStringLiteral("good%1.avi").arg(i));
    for (int i = 0; i < failing; ++i)
        w.addTask(w.dir.path() + QStringLiteral("bad%1.avi").arg(i));
    // The window in front first, as a freshly opened one is, its activation
    // settled; then, when away, another window in front of it.
    m_elsewhere.hide();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    QApplication::setActiveWindow(w.form.get());
    QTRY_VERIFY(w.form->isActiveWindow());
    if (away) {
        m_elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_elsewhere));
        QApplication::setActiveWindow(&m_elsewhere);
        QTRY_VERIFY(m_elsewhere.isActiveWindow());
        QVERIFY(!w.form->isActiveWindow());
    }
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), 30000);
}

void TestNotification::sentOnlyWhenAway()
{
    m_service.calls.clear();
    {
        // The window in front: its own message is enough.
        WindowFixture w;
        runBatch(w, 2, 0, false);
        QTest::qWait(300);
        QVERIFY(m_service.calls.isEmpty());
        // The message boxes are those of old.
        QCOMPARE(w.desktop.messageTexts(), QStringList{QStringLiteral("The coversion is completed successfully.")});
    }
    {
        WindowFixture w;
        runBatch(w, 2, 0, true);
        QTRY_COMPARE(m_service.calls.size(), 1);
        const StandInService::Call call = m_service.calls.first();
        QCOMPARE(call.summary, QStringLiteral("Conversion finished"));
        QVERIFY2(call.body.startsWith(QStringLiteral("2 of 2 files converted in 00:00:")), qPrintable(call.body));
        QCOMPARE(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Show")}));
        QCOMPARE(w.desktop.messageTexts(), QStringList{QStringLiteral("The coversion is completed successfully.")});
    }
    {
        WindowFixture w;
        runBatch(w, 1, 2, true);
        QTRY_COMPARE(m_service.calls.size(), 2);
        QVERIFY2(m_service.calls.last().body.startsWith(QStringLiteral("2 of 3 failed in 00:00:")),
                 qPrintable(m_service.calls.last().body));
        QTest::qWait(300);
        QCOMPARE(m_service.calls.size(), 2);
    }
}

void TestNotification::clickBringsWindowForward()
{
    m_service.calls.clear();
    WindowFixture w;
    runBatch(w, 1, 0, true);
    QTRY_COMPARE(m_service.calls.size(), 1);
    // Another program's notification clicked: nothing happens.
    QDBusMessage other = QDBusMessage::createSignal(Path, Service, QStringLiteral("ActionInvoked"));
    other << uint(7) << QStringLiteral("default");
    QVERIFY(m_serviceBus->send(other));
    QTest::qWait(300);
    QVERIFY(!w.form->isActiveWindow());

    QDBusMessage clicked = QDBusMessage::createSignal(Path, Service, QStringLiteral("ActionInvoked"));
    clicked << uint(41) << QStringLiteral("default");
    QVERIFY(m_serviceBus->send(clicked));
    QTRY_VERIFY(w.form->isActiveWindow());
}

void TestNotification::nothingWithoutService()
{
    m_service.calls.clear();
    QVERIFY(m_serviceBus->unregisterService(Service));
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(Service));
    {
        WindowFixture w;
        runBatch(w, 1, 0, true);
        // The batch ends as always, with no error and no wait.
        QCOMPARE(w.desktop.messageTexts(), QStringList{QStringLiteral("The coversion is completed successfully.")});
    }
    // And a notifier on no bus at all sends nothing and fails at nothing.
    DesktopNotifier unconnected(QDBusConnection(QStringLiteral("no such bus")));
    unconnected.notify(QStringLiteral("title"), QStringLiteral("body"));
    QVERIFY(m_serviceBus->registerService(Service));
    QTest::qWait(300);
    QVERIFY(m_service.calls.isEmpty());
}

QTEST_MAIN(TestNotification)
#include "tst_notification.moc"
