// The game's compiled code lives under game/<area>/; the framework comes first.
namespace zentrik_game {
int FrameworkVersion() { return 1; }
}
