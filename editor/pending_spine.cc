// Placeholders of the requester and the transfers until they are built.
#include "editor/not_available.h"
#include "editor/requester.h"
#include "editor/transfer.h"

const char* DateiRequester(const char* pattern, const char*, const char*) {
    not_available();
    return pattern;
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
