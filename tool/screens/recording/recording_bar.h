// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/live_session.h"

#include <QWidget>

class QToolButton;

namespace tolvar {

class TimeSlider;

// The recording screens' row of controls: mark (BtnTrigger), stop (BtnStop), resume
// (BtnClearTrigger), the time slider (CWSlide1) and the export of the recording
// (cmdExport, key E), drawn from a live session.
class RecordingBar final : public QWidget {
    Q_OBJECT
public:
    RecordingBar(LiveSession& session, QWidget* parent);

    // The buttons and the slider as the session stands.
    void ShowSession();
    QToolButton* TriggerButton() const { return trigger_; }
    QToolButton* StopButton() const { return stop_; }
    QToolButton* ResumeButton() const { return resume_; }
    TimeSlider* Slider() const { return slider_; }
    QToolButton* ExportButton() const { return export_; }

signals:
    void MarkPressed();
    void StopPressed();
    void ResumePressed();
    // The user moved the slider while the display is stopped.
    void Replayed(double seconds);
    // The user asked for the recording as a file.
    void ExportPressed();

private:
    LiveSession& session_;
    QToolButton* trigger_;
    QToolButton* stop_;
    QToolButton* resume_;
    TimeSlider* slider_;
    QToolButton* export_;
};

} // namespace tolvar
