// The logging library's one storage instance for the whole program (and every test binary).
#include <easylogging++.h>

INITIALIZE_EASYLOGGINGPP
