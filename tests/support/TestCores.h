// The core count the test programs report to the job manager: two workers
// instead of one for every core but two. Idle workers poll every 250 us, and
// with six of them in each of eight test processes the polling alone took
// about a third of the suite's processor time. Two still run jobs side by side.
#pragma once

#include <cstdint>

namespace testsupport {

constexpr int32_t kTestReportedCores = 4;

}  // namespace testsupport
