-- Real to text (tostring) and text to real (tonumber) over the same 4096
-- values as bench_convert: integers and cents from the Park-Miller generator,
-- the texts in the runtime's own forms ("%d", "%.2f"). Best of several runs,
-- in ns per conversion.
local N = 4000000
local RUNS = 5
local COUNT = 4096
local clock = os.clock
local tostring, tonumber = tostring, tonumber

local function values(kind)
  local seed, out = 42, {}
  for i = 1, COUNT do
    seed = (seed * 16807) % 2147483647
    if kind == "integers" then
      out[i] = (seed % 2000001) - 1000000
    else
      out[i] = (seed % 100000) / 100
    end
  end
  return out
end

local function best(f)
  local fastest = math.huge
  for _ = 1, RUNS do
    local t = f()
    if t < fastest then fastest = t end
  end
  return fastest * 1e9 / N
end

local sink = 0
for _, kind in ipairs({"integers", "cents"}) do
  local v = values(kind)
  local texts = {}
  for i = 1, COUNT do
    texts[i] = kind == "integers" and string.format("%d", v[i]) or string.format("%.2f", v[i])
  end

  local to_text = best(function()
    local start = clock()
    local n = 0
    for i = 0, N - 1 do
      n = n + #tostring(v[i % COUNT + 1])
    end
    sink = sink + n
    return clock() - start
  end)

  local to_real = best(function()
    local start = clock()
    local s = 0
    for i = 0, N - 1 do
      s = s + tonumber(texts[i % COUNT + 1])
    end
    sink = sink + s
    return clock() - start
  end)

  print(string.format("real_to_text/%s %.2f ns/iter", kind, to_text))
  print(string.format("text_to_real/%s %.2f ns/iter", kind, to_real))
end
if sink == 0 then print("unexpected") end
