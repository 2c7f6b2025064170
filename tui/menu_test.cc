#include "tui/test_support.h"
