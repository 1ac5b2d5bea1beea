// Recorders over the one capture device: a name list refreshed from the
// capture side, a table of live recorders by handle and a queue of handles
// given back, reused oldest first.
#include "qbal/qbal_Record.h"

#include "qbal/qbal_System.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <vector>

namespace qbal {

namespace {
// Starting a recording refreshes the name list, maps the index to a name and looks for a recorder
// that already has that name before taking a handle and opening the device. Later calls find their
// recorder by handle in the one shared State(). A handle in use is either in the table or in
// freeHandles, so stopping must move it from one to the other. The captured samples are 16-bit
// mono, hence the factor of 2 between bytes and samples.
struct Recorder {
    int32_t handle = 0;
    std::string name;
    ALCdevice_struct* device = nullptr;
    bool capturing = false;
};

struct Recorders {
    std::vector<std::string> names;
    std::unordered_map<int32_t, Recorder> table;
    std::deque<int32_t> freeHandles;
    int32_t counter = 0;
};
// Never destroyed: the exit hook's shutdown closes the recorders while the
// statics are already going, and this state may be younger than that hook.
Recorders& State() {
    static Recorders* state = new Recorders();
    return *state;
}

Recorder* Live(int32_t handle) {
    auto it = State().table.find(handle);
    return it == State().table.end() ? nullptr : &it->second;
}

int32_t StartCapture(Recorder& recorder) {
    if (recorder.capturing)
        std::printf("Error: Audio input device '%s' is already capturing\n", recorder.name.c_str());
    // Reading the error clears it, as in OpenAL, so the check below reports just this start.
    qbalGetError();
    qbalcCaptureStart(recorder.device);
    if (qbalGetError() != 0) {
        std::printf("Error: Unable to capture from audio input device '%s'\n", recorder.name.c_str());
        recorder.capturing = false;  // the restart closed what was running
        return -1;
    }
    recorder.capturing = true;
    return recorder.handle;
}
}  // namespace

int32_t RefreshRecorderList() {
    std::vector<std::string> found;
    const char* text = qbalcGetString(nullptr, QBAL_CAPTURE_DEVICE_SPECIFIER);
    // The text holds names back to back, each ended by a zero byte, and an empty name ends the
    // list; a null text gives no names.
    for (const char* at = text; at && *at; at += std::strlen(at) + 1) found.emplace_back(at);
    std::vector<std::string>& names = State().names;
    // Compared as sorted copies, so the same names in another order leave the list untouched and
    // indexes already handed out keep their names.
    std::vector<std::string> a = found, b = names;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) names = found;
    return static_cast<int32_t>(names.size());
}

int32_t audio_get_recorder_info(int32_t index, std::string* name) {
    if (!name) return 1;
    const int32_t count = RefreshRecorderList();
    if (index < 0 || index >= count) {
        std::printf("audio_get_recorder_info: device %d does not exist\n", index);
        return 1;
    }
    *name = State().names[static_cast<size_t>(index)];
    return 0;
}

int32_t audio_start_recording(int32_t index) {
    const int32_t count = RefreshRecorderList();
    if (index < 0 || index >= count) {
        std::printf("audio_start_recording: device %d does not exist\n", index);
        return -1;
    }
    Recorders& state = State();
    const std::string& name = state.names[static_cast<size_t>(index)];
    // One recorder per name: starting it again restarts the existing one and returns its handle,
    // and two list entries with the same name share it.
    for (auto& [handle, recorder] : state.table)
        if (recorder.name == name) return StartCapture(recorder);
    int32_t handle = 0;
    // With 0, 1 and 2 handed out and 1 stopped, the next new recorder gets 1 again; only with no
    // freed handle does the counter move on to 3.
    if (!state.freeHandles.empty()) {
        handle = state.freeHandles.front();
        state.freeHandles.pop_front();
    } else {
        handle = state.counter++;
    }
    Recorder& recorder = state.table[handle];
    recorder.handle = handle;
    recorder.name = name;
    qbalGetError();
    recorder.device = qbalcCaptureOpenDevice(nullptr, 16000, QBAL_FORMAT_MONO16);
    if (qbalGetError() != 0) std::printf("Error: Unable to open audio input device '%s'\n", name.c_str());
    // The missing device decides failure, not the error reported above. The handle goes back to
    // the free queue, so the handle count still adds up.
    if (!recorder.device) {
        state.freeHandles.push_back(handle);
        state.table.erase(handle);
        return -1;
    }
    return StartCapture(recorder);
}

int32_t audio_stop_recording(int32_t handle) {
    Recorder* recorder = Live(handle);
    if (!recorder) return -1;
    if (!recorder->capturing) {
        std::printf("Error: Audio input device '%s' is not currently capturing\n", recorder->name.c_str());
        return -1;
    }
    qbalGetError();
    qbalcCaptureCloseDevice(recorder->device);
    if (qbalGetError() != 0) return -1;
    State().freeHandles.push_back(handle);
    State().table.erase(handle);
    return 0;
}

// Counts the handles created since the last shutdown, live and freed together: with 0 to 2 created
// and 1 stopped, 2 + 1 = 3.
int32_t QBAL_InputHandleCount() {
    return static_cast<int32_t>(State().table.size() + State().freeHandles.size());
}

int32_t QBAL_InputAvailableBytes(int32_t handle, int32_t* bytes) {
    Recorder* recorder = Live(handle);
    if (!recorder || !bytes || !recorder->device) return 1;
    int32_t samples = 0;
    qbalcGetIntegerv(recorder->device, QBAL_CAPTURE_SAMPLES, 1, &samples);
    *bytes = samples * 2;
    return 0;
}

// Works in whole 16-bit samples, so an odd byte count is refused; 3200 bytes ask for 1600 samples,
// or 0.1 seconds. A failure returns 1 or the mixer's error code.
int32_t QBAL_InputGetData(int32_t handle, void* destination, int32_t bytes) {
    Recorder* recorder = Live(handle);
    if (!recorder || bytes < 0 || bytes % 2 != 0 || !destination || !recorder->device) return 1;
    qbalcCaptureSamples(recorder->device, destination, bytes / 2);
    if (const int32_t error = qbalGetError()) {
        std::printf("OpenAL error: %d (%s)\n", error, "QBAL_InputGetData");
        return error;
    }
    return 0;
}

// Shutdown closes every capturing recorder; handles start again from 0.
void Recorders_CloseAll() {
    Recorders& state = State();
    for (auto& [handle, recorder] : state.table)
        if (recorder.capturing && recorder.device) qbalcCaptureCloseDevice(recorder.device);
    state = Recorders();
}

}  // namespace qbal
