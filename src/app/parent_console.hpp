// On Windows the window is a GUI-subsystem program: started from a console,
// its standard output and error lead nowhere unless redirected. Before it
// prints (help, version, a usage error) it attaches to the console it was
// started from, so the text shows there. Elsewhere there is nothing to do.
#pragma once

namespace tovira {

#ifdef _WIN32
void use_parent_console();
#else
inline void use_parent_console() {}
#endif

}  // namespace tovira
