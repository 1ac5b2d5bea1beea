-- Array element write with growth, then a read loop, over 1M elements: the
-- same loops as bench_arrays. Best of several runs, in ns per element.
local N = 1000000
local RUNS = 5
local clock = os.clock

local function best(f)
  local fastest = math.huge
  for _ = 1, RUNS do
    local t = f()
    if t < fastest then fastest = t end
  end
  return fastest * 1e9 / N
end

local t
local write = best(function()
  local start = clock()
  t = {}
  for i = 1, N do t[i] = i end
  return clock() - start
end)

local sink = 0
local read = best(function()
  local start = clock()
  local sum = 0
  for i = 1, N do sum = sum + t[i] end
  sink = sink + sum
  return clock() - start
end)

print(string.format("array_write_grow %.2f ns/iter", write))
print(string.format("array_read %.2f ns/iter", read))
if sink == 0 then print("unexpected") end
