// Recording on the engine side: the recorder built-ins passed on to the
// library, the info map, and each frame's captured audio delivered in a new
// buffer with the recording event.
#include "Sound/Audio_Interface.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Base/Debug_Console.h"
#include "Base/Run_Async.h"
#include "Sound/Audio_InterfaceInternal.h"
#include "Support/Support_Data_StructuresMap.h"
#include "qbal/qbal_Record.h"

#include <algorithm>
#include <string>

namespace {
constexpr int32_t kEventAudioRecording = 73;
}

int32_t Audio_StartRecording(int32_t device) { return qbal::audio_start_recording(device); }
int32_t Audio_StopRecording(int32_t handle) { return qbal::audio_stop_recording(handle); }
int32_t Audio_GetRecorderCount() { return qbal::RefreshRecorderList(); }

int32_t Audio_GetRecorderInfo(int32_t index) {
    std::string name;
    if (qbal::audio_get_recorder_info(index, &name) != 0) return -1;
    return DS_MapCreateFromPairs(5, "name", 0.0, name.c_str(), "index", static_cast<double>(index), nullptr,
                                 "data_format", 4.0, nullptr, "sample_rate", 16000.0, nullptr, "channels", 0.0,
                                 nullptr);
}

void Audio_DeliverRecordings() {
    const int32_t handles = qbal::QBAL_InputHandleCount();
    for (int32_t i = 0; i < handles; ++i) {
        int32_t bytes = 0;
        if (qbal::QBAL_InputAvailableBytes(i, &bytes) != 0 || bytes < 1) continue;
        const int32_t id = Buffer_Create(bytes, 3, 1);
        IBuffer* buffer = Buffer_Get(id);
        if (!buffer) continue;
        if (qbal::QBAL_InputGetData(i, buffer->m_pData, bytes) != 0) {
            LogConsole.Output("Error: Failed to fetch data for audio input handle %d\n", i);
            Buffer_Delete(id);
            break;
        }
        buffer->m_UsedSize = std::min(bytes, buffer->m_Size);
        const int32_t map = DS_MapCreateFromPairs(3, "buffer_id", static_cast<double>(id), nullptr, "channel_index",
                                                  static_cast<double>(i), nullptr, "data_len",
                                                  static_cast<double>(bytes), nullptr);
        // The buffer goes with the event: it is deleted once the event has been dispatched.
        PostAsyncEventWithBuffer(map, id, kEventAudioRecording);
    }
}
