// The run log. On Windows the logging library's header brings in windows.h, whose A/W macros would
// rename the kit's SendMessage, PostMessage and FindWindow; every application file includes the
// library through here, so those names keep their meaning whatever else a file calls.
#pragma once

#include <easylogging++.h>

#undef SendMessage
#undef PostMessage
#undef FindWindow
