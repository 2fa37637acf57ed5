#include "measurement/span_table.h"

#include "job/line_store.h"
