#include "kernel/values/ZKValueArray.h"

const ZKValueArray kZKNullValueArray;
