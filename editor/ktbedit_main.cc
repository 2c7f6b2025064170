// KTBEDIT: the interactive key-table editor.
#include <cstdio>

int main() {
    std::fputs("KTBEDIT: not built yet\n", stderr);
    return 1;
}
