// Model lookup and EEPROM capacity.
#include "core/models.h"

#include "core/settings.h"

namespace core {

const KeyboardModel& model_of(uint16_t matrix_size) {
    // Only the low byte picks the model: 0x0109 gives index 9, while 0x00FF lies past the table
    // and gives 1.
    const int index = matrix_size & 0xFF;
    return kModels[index < kModelCount ? index : 1];
}

const KeyboardModel& current_model() {
    return model_of(matrix_size);
}

int ktb_capacity(uint16_t matrix_size) {
    return model_of(matrix_size).capacity;
}

}  // namespace core
