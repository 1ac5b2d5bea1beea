-- Table field read and write on one table and across 1,000 tables: the
-- counterpart of bench_objects (struct member access by slot).
local N = 20000000
local clock = os.clock

local function make(seed)
  return { x = seed, y = seed + 1, speed = seed + 2, direction = seed + 3, hp = seed + 4, name = seed + 5 }
end

local function report(name, seconds)
  print(string.format("%s %.2f ns/iter", name, seconds * 1e9 / N))
end

local one = make(1)
local tables = {}
for i = 1, 1000 do tables[i] = make(i) end

do
  local t, sum = clock(), 0
  for _ = 1, N do sum = sum + one.speed end
  report("struct_read_one", clock() - t)
end

do
  local t = clock()
  for i = 1, N do one.speed = i end
  report("struct_write_one", clock() - t)
end

do
  local t, sum, j = clock(), 0, 1
  for _ = 1, N do
    sum = sum + tables[j].speed
    j = j + 1
    if j > 1000 then j = 1 end
  end
  report("struct_read_1000", clock() - t)
end

do
  local t, j = clock(), 1
  for i = 1, N do
    tables[j].speed = i
    j = j + 1
    if j > 1000 then j = 1 end
  end
  report("struct_write_1000", clock() - t)
end
