#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Desktop notifications through the freedesktop notification service on
// the session bus. Calls never wait: a desktop without the service, or
// without a session bus at all, simply shows nothing.
class DesktopNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)

public:
    // On the session bus of the environment the program runs in.
    explicit DesktopNotifier(QObject* parent = nullptr);
    DesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);

    // Sends one notification whose default action (a click on it) is
    // reported by activated().
    void notify(const QString& summary, const QString& body);

signals:
    // The user clicked one of this notifier's notifications.
    void activated();

private slots:
    void actionInvoked(uint id, const QString& action);

private:
    QDBusConnection m_bus;
    // The ids the service gave this notifier's notifications, to tell them
    // from other programs' in the service's broadcast signals.
    QList<uint> m_ids;
    bool m_listening = false;
};
