-- Reference loops for bench/bench_arith.cpp: the same operations and counts.
local NUMBER_LOOPS = 10000000
local STRING_LOOPS = 2000000
local GROW_LOOPS = 1000000

sink = nil

local function report(name, loops, start)
  print(string.format("%s %.2f", name, (os.clock() - start) * 1e9 / loops))
end

do
  local x, y = 0.0, 1.5
  local start = os.clock()
  for _ = 1, NUMBER_LOOPS do x = x + y end
  report("add_real", NUMBER_LOOPS, start)
  sink = x
end

do
  local a, b, r = "abcdefgh", "ijklmnop", nil
  local start = os.clock()
  for _ = 1, STRING_LOOPS do r = a .. b end
  report("add_string", STRING_LOOPS, start)
  sink = r
end

do
  local a, b, c = 1.25, 2.5, 0
  local start = os.clock()
  for _ = 1, NUMBER_LOOPS do if a < b then c = c + 1 end end
  report("compare_real", NUMBER_LOOPS, start)
  sink = c
end

do
  local a, b, c = "player_score_17", "player_score_18", 0
  local start = os.clock()
  for _ = 1, STRING_LOOPS do if a < b then c = c + 1 end end
  report("compare_string", STRING_LOOPS, start)
  sink = c
end

do
  local x, s, c = 12.5, "12.5", 0
  local start = os.clock()
  for _ = 1, STRING_LOOPS do if tonumber(s) == x then c = c + 1 end end
  report("compare_real_text", STRING_LOOPS, start)
  sink = c
end

do
  local x, c = 7.0, 0
  local start = os.clock()
  for _ = 1, NUMBER_LOOPS do if x < 10 then c = c + 1 end end
  report("less_const", NUMBER_LOOPS, start)
  sink = c
end

do
  local s = ""
  local start = os.clock()
  for _ = 1, GROW_LOOPS do
    s = s .. "x"
    if #s >= 1000 then s = "" end
  end
  report("concat_grow", GROW_LOOPS, start)
  sink = s
end
