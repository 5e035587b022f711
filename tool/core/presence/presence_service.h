#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>

namespace tolvar {

// The captions of the tool's top-level windows, readable from any thread.
class WindowCaptions {
public:
    void Set(QSet<QString> captions);
    bool Has(const QString& caption) const;

private:
    mutable QMutex mutex_;
    QSet<QString> captions_;
};

// The object the comm servers ask whether their client is still there.
class PresenceObject final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tolvar.DiagnosticSystem")
public:
    explicit PresenceObject(const WindowCaptions& captions) : captions_(captions) {}
public slots:
    bool HasWindow(const QString& caption) const { return captions_.Has(caption); }

private:
    const WindowCaptions& captions_;
};

// Owns the bus name "org.tolvar.DiagnosticSystem" (one tool per session) and answers
// HasWindow from a thread of its own, so a server's check never waits for a busy UI or for
// a call the UI thread is making to that server.
class PresenceService {
public:
    static constexpr const char* kBusName = "org.tolvar.DiagnosticSystem";

    PresenceService();
    ~PresenceService();
    // False when another tool owns the name (or there is no bus).
    bool Start();
    // Whether another tool owns the name now (checked before anything is started).
    static bool OtherToolRunning();
    WindowCaptions& Captions() { return captions_; }

private:
    WindowCaptions captions_;
    QThread thread_;
    PresenceObject* object_ = nullptr;
};

// Keeps the captions of the application's visible top-level windows up to date.
class CaptionTracker final : public QObject {
public:
    explicit CaptionTracker(WindowCaptions& captions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    WindowCaptions& captions_;
};

} // namespace tolvar
