/*
 * Lets comm servers ask over the session D-Bus whether a window with a given caption is showing in
 * this tool. CaptionTracker runs on the UI thread and rebuilds the set of visible, titled
 * top-level windows whenever a window's title, visibility or existence changes, storing it in the
 * mutex-guarded WindowCaptions. PresenceObject reads that same set when HasWindow is called, from
 * the thread PresenceService moves it to and exports at "/". Start must first claim the bus name,
 * and only then is the object created. The destructor unregisters both the object and the name
 * before stopping the thread.
 */
#include "presence_service.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEvent>
#include <QWidget>

namespace tolvar {

void WindowCaptions::Set(QSet<QString> captions) {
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
        QDBusConnection::sessionBus().unregisterObject("/");
        QDBusConnection::sessionBus().unregisterService(kBusName);
        object_->deleteLater();
    }
    thread_.quit();
    thread_.wait();
}

bool PresenceService::Start() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const auto reply =
        bus.interface()->registerService(kBusName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    // DontQueueService with DontAllowReplacement makes a second tool fail at once instead of
    // waiting in line for the name or taking it over.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return false;
    object_ = new PresenceObject(captions_);
    thread_.setObjectName("presence");
    thread_.start();
    object_->moveToThread(&thread_);
    bus.registerObject("/", object_, QDBusConnection::ExportAllSlots);
    return true;
}

bool PresenceService::OtherToolRunning() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(kBusName).value();
}

CaptionTracker::CaptionTracker(WindowCaptions& captions) : captions_(captions) {
    qApp->installEventFilter(this);
    refresh();
}

bool CaptionTracker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowTitleChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Destroy:
        // Only top-level windows change the caption set. The filter returns false, so every event
        // still reaches its target.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            refresh();
        break;
    default:
        break;
    }
    return false;
}

void CaptionTracker::refresh() {
    QSet<QString> captions;
    // Hidden windows and windows without a title are left out. Set then replaces the whole set at
    // once, so a reader never sees a half-built one.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->windowTitle().isEmpty())
            captions.insert(window->windowTitle());
    captions_.Set(std::move(captions));
}

} // namespace tolvar
