// KTBCOPY: writes a key-table file into the keyboard. Built twice: the plain build, and with
// KTBCOPY_LED defined the LED build, which carries every byte in LED commands.
#include "kblink/link.h"
#include "platform/program_cli.h"
#include "tools/download.h"

int main(int argc, char** argv) {
#ifdef KTBCOPY_LED
    constexpr kblink::Program build = kblink::Program::ktbcopy_led;
#else
    constexpr kblink::Program build = kblink::Program::ktbcopy;
#endif
    return cli::finish(tools::run_download_tool(build, argc, argv));
}
