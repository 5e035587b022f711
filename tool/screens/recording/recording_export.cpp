// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_export.h"

#include "binding/screen_services.h"
#include "live/live_session.h"
#include "live/recording_csv.h"
#include "windows/screen_context.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace tolvar {

// The samples come from the context's recorder; the session only chooses the time window and the
// stop limit.
void ExportRecording(ScreenContext& context, const LiveSession& session,
                     const std::vector<int>& shown) {
    const TextTable& texts = context.Texts();
    LiveRecording& recorder = context.Recorder();
    const RecordBuffer& ring = recorder.Recording();
    if (ring.Empty()) {
        context.ShowMessage(texts.Translate("NothingRecorded"), 0, true);
        return;
    }
    // Either the session is in Marked mode or a mark is still on the slider (mark > 0), so a
    // stopped display keeps its marked window.
    const bool marked = session.Mode() == RecordingMode::Marked || session.Slider().mark > 0;
    // When the display is stopped, the window's end is then cut to the slider maximum, converted
    // from seconds to milliseconds: 12.3456 s gives lround(12345.6) = 12346 ms.
    RecordingWindow window =
        marked ? MarkedWindow(recorder.Trigger().TriggerTime) : RecordingWindow{};
    // What arrived after the stop is not on the stopped screen.
    if (session.Stopped())
        window.to =
            std::min(window.to, static_cast<int32_t>(std::lround(session.Slider().maximum * 1000)));
    const std::string text = RecordingCsv(ring, context.Model(), texts, window, shown);
    // Falls back to the home folder when no writable documents location is known.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const std::string vehicle =
        context.Ecu().Vehicle().Brand + "_" + context.Model().CurrentSystem.IDTag;
    QString error;
    const QString path = WriteRecordingFile(
        folder, RecordingFileName(vehicle, QDateTime::currentDateTime()), text, error);
    // An empty path is taken as failure, and the error text WriteRecordingFile filled in is shown
    // under the message.
    if (path.isEmpty())
        context.ShowMessage(texts.Translate("RecordingNotSaved") + "\n" + error.toStdString(), 0,
                            true);
    else
        context.ShowMessage(texts.Translate("RecordingSaved") + "\n" + path.toStdString(), 0, true);
}

} // namespace tolvar
