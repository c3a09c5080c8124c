import core
from lmtest import check, equal, raises, report

r = core.Random(seed=5489)
equal([r(), r(), r()], [0.814697265625, 0.135467529296875, 0.90576171875], "r() from 5489")
r = core.Random(5489)
equal([r(10) for _ in range(5)], [8, 1, 9, 8, 1], "r(10) from 5489")

r, twin = core.Random(5489), core.Random(5489)
equal(r([]), None, "r([])")
equal(r([7]), 7, "r([7])")
twin()
equal(r(), twin(), "the empty list draws nothing, one element draws once")

r = core.Random(42)
values = [r(1) for _ in range(50)] + [r(0) for _ in range(50)]
equal(set(values), {0}, "r(1) and r(0)")
equal(set(r(-3) for _ in range(300)), {-2, -1, 0}, "r(-3)")
equal(r(3, 3), 3, "r(3, 3)")
check(all(3 <= r(5, 2) <= 5 for _ in range(100)), "r(5, 2) lies in 3..5")
check(all(10 <= r(10, 20) <= 19 for _ in range(300)), "r(10, 20) excludes 20")
check(all(0 <= r() < 1 for _ in range(300)), "r() in [0, 1)")
check(all(r(["a", "b"]) in ("a", "b") for _ in range(20)), "r(list) picks an element")
raises(TypeError, r, (1, 2))
check(isinstance(core.Random()(), float), "a clock-seeded generator draws")
check(isinstance(r(5), int) and isinstance(r(), float), "result types")
report()
