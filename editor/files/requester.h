// The file requester: a file-name line, the list of key-table files, text files and
// directories of a directory, a scroll bar and two action labels.
#pragma once

namespace editor {

// Runs the requester. `pattern` is the start name or wildcard pattern ("*.ktb", "*.txt", a
// file name), `title` the frame title, `action` the accept label with its hot letter
// ("~Enter=LOAD"). Returns the chosen name, upper case, trailing blanks cut; after Esc the
// unchanged pattern. The text stays valid until the next call.
const char* file_requester(const char* pattern, const char* title, const char* action);

}  // namespace editor
