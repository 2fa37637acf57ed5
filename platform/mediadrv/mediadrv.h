// mediadrv: the printer driver's media settings, behind the driver library's C interface.
#pragma once

// mediadrv: the printer driver's media settings. The raster file data folder is
// configured once per process; media settings received from the printer are
// then stored there, one file per printer model.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    MEDIADRV_OK = 0,
    MEDIADRV_INVALID_ARGUMENT = 1,
    MEDIADRV_FOLDER_MISSING = 2,
    MEDIADRV_NOT_CONFIGURED = 3,
    MEDIADRV_WRITE_FAILED = 4
};

// folder is UTF-8 text naming an existing folder. Returns MEDIADRV_OK or an error.
int32_t MEDIADRV_ConfigureRasterFileDataFolderPath(const char* folder);

// Stores the media information answer for the model (local 8-bit text) in the
// configured folder, replacing the model's previous settings as a whole. The
// model name only ever selects a file directly inside that folder.
int32_t MEDIADRV_ReconfigureMediaSettingsByBuffer(const char* model, const char* buffer,
                                                  int32_t length);

#ifdef __cplusplus
}
#endif
