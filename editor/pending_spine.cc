// Placeholders of the requester, the picture and the transfers until they are built.
#include "editor/not_available.h"
#include "editor/picture.h"
#include "editor/requester.h"
#include "editor/transfer.h"

const char* DateiRequester(const char* pattern, const char*, const char*) {
    not_available();
    return pattern;
}
int GetKeypos() {
    return not_available();
}
const char* NumberToKeyPos(int) {
    return "???";
}
int KeyPosToNumber(std::string_view) {
    return 0;
}
void check_ktb_size(int) {}
int ktb_write() {
    return not_available();
}
int ktb_read() {
    return not_available();
}
int EditUseInterface() {
    return not_available();
}
