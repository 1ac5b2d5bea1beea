-- Reference loops for bench/bench_calls.cpp: a field read and write on one
-- table, a function called with three arguments, a method called through a
-- closure held in a field, and a built-in (math.abs).
local N = 20000000
local clock = os.clock

sink = nil

local function report(name, seconds)
  print(string.format("%s %.2f ns/iter", name, seconds * 1e9 / N))
end

local self = { speed = 2.5, count = 0 }
self.increment = function(step) self.count = self.count + step; return self.count end

local function sum_three(a, b, c) return a + b + c end

do
  local t, sum = clock(), 0
  for _ = 1, N do sum = sum + self.speed end
  report("member_read", clock() - t)
  sink = sum
end

do
  local t = clock()
  for i = 1, N do self.speed = i end
  report("member_write", clock() - t)
end

do
  local t, r = clock(), 0
  local a, b, c = 1, 2, 3
  for _ = 1, N do r = sum_three(a, b, c) end
  report("script_call_3", clock() - t)
  sink = r
end

do
  local t, r = clock(), 0
  local increment = self.increment
  for _ = 1, N do r = increment(1) end
  report("method_value_call", clock() - t)
  sink = r
end

do
  local t, r = clock(), 0
  local abs, x = math.abs, -1.5
  for _ = 1, N do r = abs(x) end
  report("builtin_call", clock() - t)
  sink = r
end
