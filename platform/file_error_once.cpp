#include "platform/file_error_once.h"

#include "platform/alerts.h"

int32_t FileErrorAlertOnce::Report(int32_t code) {
    if (code != 0 && armed_)
        ShowFileErrorAlert(code);
    armed_ = code == 0;
    return code;
}
