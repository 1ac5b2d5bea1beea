// The runtime's side of the base layer's report hooks.
#pragma once

// Installs them: log lines go to the system log, errors are the runtime's
// errors, and the allocator's figures include the script stack blocks and
// come from the memory report. The runner, the shell, the tools and the
// tests call it first.
void Runner_InstallPlatformReporting();
