-- The loops of bench_ds in Lua: map insert, find and delete of N string keys
-- (tables), list append and indexed read of 1M numbers (a sequence), and N
-- pushes then N pops of a binary min-heap. Best of several runs, in ns per
-- element operation: the find is the best of ten passes over all the keys at
-- every count (bench_ds's find is set against it as the best of ten). With key
-- counts as arguments (`lua5.4 ds.lua 100000`) only the map loops of those
-- counts run.
local clock = os.clock

local function best(runs, ops, f)
  local fastest = math.huge
  for _ = 1, runs do
    local t = f()
    if t < fastest then fastest = t end
  end
  return fastest * 1e9 / ops
end

local sink = 0

local sizes = {1000, 100000, 1000000}
local only = #arg > 0
if only then
  sizes = {}
  for i = 1, #arg do sizes[i] = math.tointeger(tonumber(arg[i])) end
end

for _, n in ipairs(sizes) do
  local keys = {}
  for i = 1, n do keys[i] = "key" .. (i - 1) end
  local runs = n >= 1000000 and 3 or 10
  local map
  local function fill()
    map = {}
    for i = 1, n do map[keys[i]] = 1 end
  end
  local insert = best(runs, n, function()
    local start = clock()
    fill()
    return clock() - start
  end)
  local find = best(10, n, function()
    local start = clock()
    local sum = 0
    for i = 1, n do sum = sum + map[keys[i]] end
    sink = sink + sum
    return clock() - start
  end)
  local delete = best(runs, n, function()
    fill()
    local start = clock()
    for i = 1, n do map[keys[i]] = nil end
    return clock() - start
  end)
  print(string.format("map_insert/%d %.2f ns/op", n, insert))
  print(string.format("map_find/%d %.2f ns/op", n, find))
  print(string.format("map_delete/%d %.2f ns/op", n, delete))
end

if only then return end

local N = 1000000
local list
local append = best(5, N, function()
  local start = clock()
  list = {}
  for i = 1, N do list[#list + 1] = i - 1 end
  return clock() - start
end)
local read = best(5, N, function()
  local start = clock()
  local sum = 0
  for i = 1, N do sum = sum + list[i] end
  sink = sink + sum
  return clock() - start
end)
print(string.format("list_append %.2f ns/op", append))
print(string.format("list_read %.2f ns/op", read))

-- Binary min-heap of (priority, value) pairs in two parallel arrays.
local function push(heap, prio, count, p, v)
  count = count + 1
  local i = count
  while i > 1 do
    local parent = math.floor(i / 2)
    if prio[parent] <= p then break end
    prio[i], heap[i] = prio[parent], heap[parent]
    i = parent
  end
  prio[i], heap[i] = p, v
  return count
end

local function pop(heap, prio, count)
  local top = heap[1]
  local p, v = prio[count], heap[count]
  prio[count], heap[count] = nil, nil
  count = count - 1
  local i = 1
  while true do
    local child = i * 2
    if child > count then break end
    if child < count and prio[child + 1] < prio[child] then child = child + 1 end
    if prio[child] >= p then break end
    prio[i], heap[i] = prio[child], heap[child]
    i = child
  end
  if count > 0 then prio[i], heap[i] = p, v end
  return top, count
end

for _, n in ipairs({1000, 10000}) do
  local t = best(20, 2 * n, function()
    local start = clock()
    local heap, prio, count = {}, {}, 0
    for i = 0, n - 1 do count = push(heap, prio, count, (i * 7919) % 10007, i) end
    local sum = 0
    for _ = 1, n do
      local v
      v, count = pop(heap, prio, count)
      sum = sum + v
    end
    sink = sink + sum
    return clock() - start
  end)
  print(string.format("priority_push_pop/%d %.2f ns/op", n, t))
end

if sink == 0 then print("unexpected") end
