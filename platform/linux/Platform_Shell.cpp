// The Linux application shell: it stands where the iOS application, view and
// frame timer stand, and drives the runner once per tick.
namespace zentrik_platform {
int ShellVersion() { return 1; }
}
