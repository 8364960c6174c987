// A sector store composed into a D88 image in memory, for the tests of the
// store and of the writers that change one.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "d88_builder.h"
#include "sector_store.h"

namespace fixture {

/// The D88 image the store composes.
inline Bytes composeStore(const store::SectorStore& sectors) {
  Bytes out;
  const auto append = [](void* context, const std::uint8_t* bytes, std::size_t size) {
    static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
    return true;
  };
  EXPECT_TRUE(store::composeImage(sectors, store::ByteSink{append, &out}));
  return out;
}

}  // namespace fixture
