-- One step of 10,000 playing tweens: the counterpart of bench_tween (the
-- shared tweener's Begin Step). Records are 25-slot arrays; half the targets
-- are tables held weakly, half instances found by id; one property or two; the
-- linear ease as a function or a curve of 16 sampled points, interpolated.
local N_TWEENS, STEPS = 10000, 200
local clock = os.clock

local weak = setmetatable({}, { __mode = "k" })  -- live struct targets
local instances = {}                             -- instance id -> instance
local function instance_exists(id) return instances[id] ~= nil end

local function ease_linear(t, b, c, d) return c * t / d + b end
local curve = {}
for i = 0, 16 do local x = i / 16; curve[i] = 1 - (1 - x) * (1 - x) end
local function curve_evaluate(x)
  local at = x * 16
  local i = math.floor(at)
  if i >= 16 then return curve[16] end
  if i < 0 then return curve[0] end
  return curve[i] + (curve[i + 1] - curve[i]) * (at - i)
end
local function set_variable(value, target, name) target[name] = value end

local structs, tweens = {}, {}
for i = 0, N_TWEENS - 1 do
  local on_struct, two = i % 4 < 2, i % 2 == 1
  local target
  if on_struct then
    target = { v = 0, w = 0 }
    structs[#structs + 1] = target
    weak[target] = true
  else
    target = { x = 0, y = 0 }
    instances[100000 + i] = target
    target = 100000 + i
  end
  local first, second = on_struct and "v" or "x", on_struct and "w" or "y"
  local data = two and { 2, set_variable, 0, 100, first, set_variable, 0, 50, second }
                   or { 1, set_variable, 0, 100, first }
  local record = { target, 1e9, 0, false, 1, 0, target, (i // 4) % 2 == 0 and ease_linear or "curve", data, -1, 0, { 1 } }
  tweens[#tweens + 1] = record
end

local function step()
  for index = 1, #tweens do
    local t = tweens[index]
    local g = t[1]
    local alive
    if type(g) == "table" then alive = weak[g] else alive = instance_exists(g); g = instances[g] end
    if alive then
      local time = t[6] + t[5] * 1 * t[12][1]
      if time > 0 and time < t[2] then
        t[6] = time
        local d, duration, ease = t[9], t[2], t[8]
        if d[1] == 1 then
          local v = ease ~= "curve" and ease(time, d[3], d[4], duration, t) or d[3] + d[4] * curve_evaluate(time / duration)
          d[2](v, g, d[5], t)
        else
          local a = ease ~= "curve" and ease(time, 0, 1, duration, t) or curve_evaluate(time / duration)
          for j = 0, d[1] - 1 do
            local at = 2 + 4 * j
            d[at](a * d[at + 2] + d[at + 1], g, d[at + 3], t)
          end
        end
      end
    end
  end
end

local function timed(name)
  local best = math.huge
  for _ = 1, 3 do
    local t = clock()
    for _ = 1, STEPS do step() end
    best = math.min(best, clock() - t)
  end
  print(string.format("%s %.1f ns/tween", name, best * 1e9 / (STEPS * N_TWEENS)))
end
timed("tween_begin_step")

-- The game's own kind, as DoTween fires it: the overshooting ease-out, half
-- on instances' x and half on struct members, timed in seconds.
local function ease_out_back(t, b, c, d)
  local s = 1.70158
  local T = t / d - 1
  return c * (T * T * ((s + 1) * T + s) + 1) + b
end
tweens = {}
for i = 0, N_TWEENS - 1 do
  local on_struct = i % 2 == 0
  local target
  if on_struct then
    target = { mPanelY = 0 }
    structs[#structs + 1] = target
    weak[target] = true
  else
    instances[200000 + i] = { x = 0 }
    target = 200000 + i
  end
  local data = { 1, set_variable, 0, 100, on_struct and "mPanelY" or "x" }
  tweens[#tweens + 1] = { target, 1e9, 0, true, 1 / 60, 0, target, ease_out_back, data, -1, 0, { 1 } }
end
timed("tween_begin_step_doTween")
