#pragma once

// Shared objects are built with hidden visibility; the layer marks its API.
#define PLATFORM_API __attribute__((visibility("default")))
