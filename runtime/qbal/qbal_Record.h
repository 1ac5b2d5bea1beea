// Recording: the recorder names the capture side offers, recorders started
// and stopped by handle (handles reused oldest first), and the captured
// 16-bit mono 16000 Hz audio each handle has waiting.
#pragma once
#include <cstdint>
#include <string>

namespace qbal {

int32_t RefreshRecorderList();
// 0 with the name stored; 1 for an index outside the list or a null name.
int32_t audio_get_recorder_info(int32_t index, std::string* name);
int32_t audio_start_recording(int32_t index);  // the handle or -1
int32_t audio_stop_recording(int32_t handle);  // 0 or -1
int32_t QBAL_InputHandleCount();
int32_t QBAL_InputAvailableBytes(int32_t handle, int32_t* bytes);  // 0, or 1 when it cannot answer
int32_t QBAL_InputGetData(int32_t handle, void* destination, int32_t bytes);

}  // namespace qbal
