#pragma once

#include "core/EmbeddedResources.h"

/** A resource's bytes from the table, by name. */
struct ResourceBytes
{
    const char* data = nullptr;
    int size = 0;
};

inline ResourceBytes resource (const char* name)
{
    ResourceBytes bytes;
    bytes.data = EmbeddedResources::findResource (name, bytes.size);
    return bytes;
}
