// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>

#include <functional>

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

// What a second start asks of the running tool: bring its windows to the front. Set once,
// before the bus name is taken; runs on the UI thread.
struct RaiseRequest {
    QObject* context = nullptr; // the UI-thread object the request runs on
    std::function<void()> raise;
};

// The object the comm servers ask whether their client is still there, and a second start
// asks to raise the running tool.
class PresenceObject final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tolvar.DiagnosticSystem")
public:
    PresenceObject(const WindowCaptions& captions, RaiseRequest raise)
        : captions_(captions), raise_(std::move(raise)) {}
public slots:
    bool HasWindow(const QString& caption) const { return captions_.Has(caption); }
    // True when the tool has a window to raise (it is raised from the UI thread).
    bool Raise() const;

private:
    const WindowCaptions& captions_;
    const RaiseRequest raise_;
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
    bool Start(RaiseRequest raise = {});
    // Whether another tool owns the name now (checked before anything is started); if so
    // it is asked to bring its windows to the front.
    static bool RaiseOtherTool();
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
