// SPDX-License-Identifier: GPL-3.0-or-later
#include "presence/presence_service.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QEvent>
#include <QWidget>

namespace tolvar {

void WindowCaptions::Set(QSet<QString> captions) {
    // The lock is needed because the presence thread reads the captions while the UI thread's
    // tracker replaces them.
    QMutexLocker lock(&mutex_);
    captions_ = std::move(captions);
}

bool WindowCaptions::Has(const QString& caption) const {
    QMutexLocker lock(&mutex_);
    return captions_.contains(caption);
}

PresenceService::PresenceService() = default;

PresenceService::~PresenceService() {
    if (object_) {
        // The bus object and name are released before the object is scheduled for deletion and the
        // thread is stopped and waited for.
        QDBusConnection::sessionBus().unregisterObject("/");
        QDBusConnection::sessionBus().unregisterService(kBusName);
        object_->deleteLater();
    }
    thread_.quit();
    thread_.wait();
}

bool PresenceObject::Raise() const {
    if (!raise_.context || !raise_.raise)
        return false;
    // The queued call returns at once. True means the raise was posted to the UI thread, not that
    // it has run.
    QMetaObject::invokeMethod(raise_.context, raise_.raise, Qt::QueuedConnection);
    return true;
}

bool PresenceService::Start(RaiseRequest raise) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const auto reply =
        bus.interface()->registerService(kBusName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    // With DontQueueService a name that is already taken fails at once. Any answer but
    // ServiceRegistered counts as another tool owning it.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return false;
    object_ = new PresenceObject(captions_, std::move(raise));
    thread_.setObjectName("presence");
    thread_.start();
    // The object is moved to the running thread, so bus calls to its slots are handled there and
    // not on the UI thread.
    object_->moveToThread(&thread_);
    bus.registerObject("/", object_, QDBusConnection::ExportAllSlots);
    return true;
}

bool PresenceService::RaiseOtherTool() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // False means there is no bus or no tool owns the name. Once the name is owned the result is
    // true, even if the Raise call fails.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kBusName).value())
        return false;
    QDBusInterface tool(kBusName, "/", kBusName, bus);
    const QDBusReply<bool> raised = tool.call("Raise");
    if (raised.isValid() && raised.value())
        qInfo("The Tolvar Diagnostic System is already running: its window is brought to the "
              "front.");
    else
        qInfo("The Tolvar Diagnostic System is already running.");
    return true;
}

CaptionTracker::CaptionTracker(WindowCaptions& captions) : captions_(captions) {
    // A filter on the application sees events for every object. The first refresh covers windows
    // that are already up.
    qApp->installEventFilter(this);
    refresh();
}

bool CaptionTracker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowTitleChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Destroy:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            refresh();
        break;
    default:
        break;
    }
    // False lets every event go on to its object unchanged.
    return false;
}

void CaptionTracker::refresh() {
    QSet<QString> captions;
    // Only visible windows with non-empty titles are kept, and identical titles collapse into one
    // entry.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->windowTitle().isEmpty())
            captions.insert(window->windowTitle());
    captions_.Set(std::move(captions));
}

} // namespace tolvar
