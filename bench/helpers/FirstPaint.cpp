// Preloaded (LD_PRELOAD) by bench_startup into the program it times: once
// the first top-level window has been painted whole, it writes that moment
// (CLOCK_MONOTONIC, in nanoseconds) to the file named by FW_FIRST_PAINT_FILE
// and closes the window as a user would, so that the program ends by its
// own path. Nothing of the timed program is changed to be timed.
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <ctime>

namespace {

qint64 MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class FirstPaintWatch final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_seen || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        m_seen = true;
        // The window's children are painted in the same pass as the window
        // itself; the next turn of the event loop comes after the whole picture.
        QTimer::singleShot(0, window, [window] {
            const qint64 painted = MonotonicNs();
            QFile file(qEnvironmentVariable("FW_FIRST_PAINT_FILE"));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(QByteArray::number(painted) + '\n');
            window->close();
        });
        return false;
    }

private:
    bool m_seen = false;
};

void InstallFirstPaintWatch()
{
    if (qEnvironmentVariableIsEmpty("FW_FIRST_PAINT_FILE"))
        return;
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaintWatch(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaintWatch)
