`if TOOL_NAME = "zevrik" then
`warning "checked by zevrik"
`else
`error "not this tool"
`end if
entity tool is
end entity;
