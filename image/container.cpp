/*
 * Reads a container's names from its registry row; Container::none has no row, so it gets "none"
 * or "D88".
 */
#include "container.h"

#include "container_registry.h"

const char* containerName(Container container) {
  const registry::ContainerRow* row = registry::rowOf(container);
  return row != nullptr ? row->name : "none";
}

const char* containerTitle(Container container) {
  const registry::ContainerRow* row = registry::rowOf(container);
  return row != nullptr ? row->title : "D88";
}
