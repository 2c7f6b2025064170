// KBCOPY: writes a key-table file into the keyboard, on the cable or a serial port, with the
// LED carrier inside Windows or with /W.
#include "kblink/link.h"
#include "platform/program_cli.h"
#include "tools/download.h"

int main(int argc, char** argv) {
    return cli::finish(tools::run_download_tool(kblink::Program::kbcopy, argc, argv));
}
