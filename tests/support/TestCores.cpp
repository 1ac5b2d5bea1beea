// Every test process starts with the job manager sized for the test core count.
#include "support/TestCores.h"

#include "JobManager.h"

namespace {

[[maybe_unused]] const bool s_cores = [] {
    JobManager::SetReportedCores(testsupport::kTestReportedCores);
    return true;
}();

}  // namespace
