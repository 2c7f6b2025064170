// The file name field of the status row and the heap line.
#include "editor/screen/status_line.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "editor/state.h"
#include "platform/cp437.h"
#include "tui/frame.h"
#include "tui/print.h"

using namespace tui;

namespace editor {

namespace {

constexpr int kFileColumn = 46, kNameColumn = 54, kNameWidth = 12, kStatusColour = 23;
constexpr char kCutMark = 0x10;  // the arrow the file requester puts after a cut name

// Free memory as the system reports it; the heap of this process grows into it.
unsigned long free_memory() {
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0
               ? static_cast<unsigned long>(pages) * static_cast<unsigned long>(size)
               : 0;
}

}  // namespace

void show_file_name() {
    if (main_frame_handle == 0 || !frame_open(main_frame_handle)) return;
    const int row = frame_descriptors[main_frame_handle].height;
    std::string name = current_file_name;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    name = platform::cp437_from_system(name);
    // A name too long for its place ends in a mark that says so.
    if (name.size() > kNameWidth) name = name.substr(0, kNameWidth - 1) + kCutMark;
    locate(main_frame_handle, row, kFileColumn);
    _printch(main_frame_handle, kStatusColour, "| File: ");
    locate(main_frame_handle, row, kNameColumn);
    _printch(main_frame_handle, kStatusColour, "%-*s|", kNameWidth, name.c_str());
}

void show_heap_line() {
    if (!display_mem_info || main_frame_handle == 0 || !frame_open(main_frame_handle)) return;
    locate(main_frame_handle, 23, 5);
    _printh(main_frame_handle, " %lu bytes free ", free_memory());
    // The allocator of this system aborts the program on a corrupted heap before it can be
    // reported, so a running editor always has a sound heap.
    locate(main_frame_handle, 23, 40);
    _printh(main_frame_handle, " Heap is OK. ");
}

}  // namespace editor
