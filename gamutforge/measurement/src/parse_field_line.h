// The field-name line of a measurement file: each column's kind and scale.
#pragma once

#include "measurement/field_table.h"

namespace gamutforge {

struct FieldClass {
    FieldKind kind = FieldKind::Text;
    double scale = 1.0;
};

// Kind and scale of a column from its key (name without '_', lower-cased).
FieldClass classifyField(const char* key);

// Parses the field-name line. Returns a table without fields when the line
// has no names, or more device columns than a sample can hold.
FieldTable parseFieldLine(const char* line);

}  // namespace gamutforge
