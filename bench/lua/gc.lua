-- Collector pauses: one full collection with 10k, 100k and 1M live tables
-- (each holding a number and a link to the previous one), and the churn of
-- 1M short-lived tables. The same shapes as bench_gc. Best of several runs.
local RUNS = 5
local clock = os.clock

local function best(runs, f)
  local fastest = math.huge
  for _ = 1, runs do
    local t = f()
    if t < fastest then fastest = t end
  end
  return fastest
end

local function make_live(n)
  local live = {}
  local previous = false
  for i = 1, n do
    local s = { value = i, link = previous }
    live[i] = s
    previous = s
  end
  return live
end

for _, n in ipairs({ 10000, 100000, 1000000 }) do
  local live = make_live(n)
  collectgarbage("collect")
  local t = best(RUNS, function()
    local start = clock()
    collectgarbage("collect")
    return clock() - start
  end)
  print(string.format("full_collect_%d %.3f ms", n, t * 1e3))
  live = nil
  collectgarbage("collect")
end

-- Churn: 1M tables made and dropped (each kept in a 64-entry ring for a
-- moment, so none is optimised away), with the collector running as it
-- chooses, then one full collection so the cost of freeing them is included.
local CHURN = 1000000
local sink = 0
local ring = {}
local churn = best(3, function()
  collectgarbage("collect")
  local start = clock()
  for i = 1, CHURN do
    local s = { value = i, link = false }
    ring[i % 64 + 1] = s
    sink = sink + s.value
  end
  collectgarbage("collect")
  return clock() - start
end)
print(string.format("churn_1M %.2f ns/iter", churn * 1e9 / CHURN))
if sink == 0 then print("unexpected") end
