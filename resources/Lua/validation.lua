-- Validation codes of the login page. The host calls each function of Verify
-- with the table itself first; Validation.Dir is the program directory.

local dir = (Validation and Validation.Dir) or "./"

-- Letters and digits that cannot be mistaken for one another on the picture.
local alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"

local function pick(n)
  local i = math.mod(math.floor(n), string.len(alphabet)) + 1
  return string.sub(alphabet, i, i)
end

Verify = {}

-- Four characters from the three numbers (0 to 999) the host draws.
function Verify:CreateCode(a, b, c)
  return pick(a) .. pick(b) .. pick(c) .. pick(a + b + c)
end

-- Stores the code list the host hands over; 1 when written.
function Verify:WriteCode(text)
  local file = io.open(dir .. "lua/code.lua", "w")
  if not file then return 0 end
  local ok = file:write(text)
  file:close()
  if ok then return 1 end
  return 0
end

-- The number of code pictures image/0.bmp, image/1.bmp ... that exist.
function Verify:TotalCode()
  local n = 0
  while true do
    local file = io.open(dir .. "image/" .. n .. ".bmp", "rb")
    if not file then break end
    file:close()
    n = n + 1
  end
  return n
end

-- 1 when the typed text is code n of the list (letter case ignored).
function Verify:VerifyVode(n, text)
  if type(CodeList) ~= "table" or type(text) ~= "string" then return 0 end
  local code = CodeList[n]
  if type(code) ~= "string" then return 0 end
  if string.upper(code) == string.upper(text) then return 1 end
  return 0
end
