// Scripts' own reproducible random streams.
#pragma once
#include <boost/python/list.hpp>
#include <boost/python/object.hpp>
#include <cstdint>
#include <random>

namespace client {

// Every draw is the top 15 bits of one Mersenne twister output (0..32767), so a seed
// gives the same sequence as the game always had.
class Random {
public:
    Random();                      // seeded from the millisecond clock
    explicit Random(int seed);     // the seed's 32 bits taken as unsigned

    double Next();                 // [0, 1) in steps of 1/32768
    int Next(int n);               // g * n / 32768, truncated toward zero
    int Next(int a, int b);        // a + Next(b - a)
    boost::python::object Choose(const boost::python::list& list);  // None when empty

private:
    int Draw();

    std::mt19937 twister;
};

}  // namespace client
