// Progress steps of positions in the file image: round(offset * 100 / size),
// whatever the order the positions are asked in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tagged_support.h"

namespace {

class StepProbe : public CParserQeL_2Gv4 {
  public:
    StepProbe(IGestInfoWIP& sink, const std::string& path) : CParserQeL_2Gv4(sink, path, {}, nullptr) {}
    u32 Step(u64 offset) const {
        // The address is computed on integers because offsets past the end are asked too, and
        // pointer arithmetic beyond one past the end of an array is undefined.
        return StepDi(reinterpret_cast<const u8*>(reinterpret_cast<std::uintptr_t>(m_inizio) + offset));
    }
    u32 Size() const { return m_dim; }
};

// Adding 0.5 before truncating rounds halves up: offset 1 of 200 gives 0.5 + 0.5 = 1, while offset
// 1 of 201 stays just below 1 and gives 0. Nothing caps the result at 100: offset 8 of size 1
// gives 800.
u32 Atteso(u64 offset, u64 size) {
    return static_cast<u32>(static_cast<double>(offset) * 100.0 / static_cast<double>(size) + 0.5);
}

void ScriviFile(const std::string& path, size_t size) {
    std::ofstream f(path, std::ios::binary);
    const std::string zeri(size, '\0');
    f.write(zeri.data(), static_cast<std::streamsize>(zeri.size()));
}

// A file image of n zero bytes and a parser over it.
struct Immagine {
    // The file has to be written before the probe is built on it. Members are destroyed in reverse
    // order, so the probe goes before the sink and the directory.
    explicit Immagine(size_t n) {
        ScriviFile(dir.file("image.bin"), n);
        probe.reset(new StepProbe(sink, dir.file("image.bin")));
    }
    ScratchDir dir;
    FakeSink sink;
    std::unique_ptr<StepProbe> probe;
};

}  // namespace

TEST(ProgressStep, EveryOffsetInEveryOrder) {
    const size_t dimensioni[] = {1, 2, 3, 7, 99, 100, 101, 199, 200, 201, 4099, 65537};
    for (size_t n : dimensioni) {
        Immagine im(n);
        const StepProbe& p = *im.probe;
        ASSERT_EQ(p.Size(), n);
        // Forward, backward, shuffled, then past the end of the image.
        std::vector<u64> ordine(n);
        for (size_t i = 0; i < n; ++i) ordine[i] = i;
        std::vector<u64> tutti = ordine;
        tutti.insert(tutti.end(), ordine.rbegin(), ordine.rend());
        std::mt19937 gen(static_cast<unsigned>(n));
        std::shuffle(ordine.begin(), ordine.end(), gen);
        tutti.insert(tutti.end(), ordine.begin(), ordine.end());
        for (u64 extra : {0u, 1u, 7u}) tutti.push_back(n + extra);
        for (u64 o : tutti) ASSERT_EQ(p.Step(o), Atteso(o, n)) << "size " << n << " offset " << o;
    }
}

TEST(ProgressStep, AroundEveryStepOfALargeImage) {
    const size_t n = 1000003;
    Immagine im(n);
    const StepProbe& p = *im.probe;
    ASSERT_EQ(p.Size(), n);
    std::vector<u64> punti;
    for (u64 k = 0; k <= 100; ++k) {
        // The division rounds down, so this is the last offset still in step k: for k = 0 it is
        // 5000, and 5001 is already step 1.
        const u64 centro = (2 * k + 1) * n / 200;  // where step k turns into k + 1
        for (u64 d = 0; d < 8; ++d) {
            if (centro + d < n) punti.push_back(centro + d);
            // The test keeps the unsigned difference from wrapping. For k = 100 the centre is
            // 1005003, past the image, so these offsets also check step 100 beyond the end.
            if (centro >= d) punti.push_back(centro - d);
        }
    }
    std::mt19937 gen(7);
    for (int i = 0; i < 20000; ++i) punti.push_back(gen() % n);
    for (u64 o : punti) ASSERT_EQ(p.Step(o), Atteso(o, n)) << "offset " << o;
}
