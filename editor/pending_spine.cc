// Placeholder of the requester until it is built.
#include "editor/not_available.h"
#include "editor/requester.h"

const char* DateiRequester(const char* pattern, const char*, const char*) {
    not_available();
    return pattern;
}
